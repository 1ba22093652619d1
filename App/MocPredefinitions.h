// Read by moc before every header of the application. moc 6.4 does not take the
// compiler's C++ standard: it reads the C++20 parts of the standard headers without the
// library's configuration macros, and stops at their visibility attribute.
#define _GLIBCXX_VISIBILITY(V)
