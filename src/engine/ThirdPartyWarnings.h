#pragma once
// The single-file libraries (stb) are compiled inside our own source files, where our warning
// flags would also judge their code. Wrap their #include (and the *_IMPLEMENTATION define that
// goes with it) in VX_THIRD_PARTY_BEGIN / VX_THIRD_PARTY_END:
//
//     VX_THIRD_PARTY_BEGIN
//     #include <stb_truetype.h>
//     VX_THIRD_PARTY_END

#if defined(__GNUC__)
#define VX_THIRD_PARTY_BEGIN                                                               \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wunused-function\"") \
        _Pragma("GCC diagnostic ignored \"-Wmissing-field-initializers\"")                 \
            _Pragma("GCC diagnostic ignored \"-Wsign-compare\"")
#define VX_THIRD_PARTY_END _Pragma("GCC diagnostic pop")
#else
#define VX_THIRD_PARTY_BEGIN
#define VX_THIRD_PARTY_END
#endif
