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
