# brevanto_module(NAME <Module> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# One static library per module from Sources/<Module>/*.cpp, and, when
# Tests/<Module>Tests exists, one GoogleTest executable from its *.cpp files.
function(brevanto_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  set(src_dir ${BREVANTO_STORAGECORE_DIR}/Sources/${M_NAME})
  file(GLOB sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  add_library(${M_NAME} STATIC ${sources})
  target_include_directories(${M_NAME} PUBLIC ${BREVANTO_STORAGECORE_DIR}/Sources)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})

  set(test_dir ${BREVANTO_STORAGECORE_DIR}/Tests/${M_NAME}Tests)
  file(GLOB tests CONFIGURE_DEPENDS ${test_dir}/*.cpp)
  if(tests)
    add_executable(${M_NAME}Tests ${tests})
    target_link_libraries(${M_NAME}Tests PRIVATE ${M_NAME} BrevantoTestSupport ${M_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${M_NAME}Tests DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "BREVANTO_TEST=1")
  endif()
endfunction()

# brevanto_embed_resources(TARGET <module> HEADER <include> FUNCTION <name> FILES <files>...)
#
# Compiles the files into the module: FUNCTION (declared in HEADER, in namespace
# brevanto) gives the bytes of each by its file name, so the program needs no file
# beside it.
function(brevanto_embed_resources)
  cmake_parse_arguments(E "" "TARGET;HEADER;FUNCTION" "FILES" ${ARGN})
  string(REPLACE ";" "|" resource_list "${E_FILES}")
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedResources.cpp)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake)
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${embedded} -DRESOURCES=${resource_list}
            -DHEADER=${E_HEADER} -DFUNCTION=${E_FUNCTION} -P ${script}
    DEPENDS ${E_FILES} ${script}
    VERBATIM)
  target_sources(${E_TARGET} PRIVATE ${embedded})
endfunction()
