// Read by moc before every header of the application. moc 6.4 does not take the
// compiler's C++ standard: it reads the C++20 parts of the standard headers without the
// library's configuration macros, and stops at their visibility attribute.
#define _GLIBCXX_VISIBILITY(V)
// The compiler's GNU predefinitions name the platform `linux`, which the strict standard
// mode the code is built in does not; an enumerator of that name must reach moc intact.
#undef linux
