// Symbol visibility attributes for the project's shared libraries.
//
// Each shared library defines its own API macro from these two, exporting while
// it is being built and importing otherwise; everything else stays hidden.
#pragma once

#if defined(_WIN32)
#  define KM_SYMBOL_EXPORT __declspec(dllexport)
#  define KM_SYMBOL_IMPORT __declspec(dllimport)
#else
#  define KM_SYMBOL_EXPORT __attribute__((visibility("default")))
#  define KM_SYMBOL_IMPORT __attribute__((visibility("default")))
#endif
