# copy_routine_options(<source>... [LOOPS_STAY_LOOPS] [NO_VECTORIZE]
#                      [VECTORS_IN_ZMM16_31] [NO_VZEROUPPER] [SHORT_PATH_LAYOUT])
#
# The compile options that carry meaning for a copy routine's file, each for
# the reason given beside it; the one place they are set. Call it from the
# folder that lists the sources; the options are appended to the files as
# compiled by copylib's targets (copylib_objects and the preload library's
# position-independent twin, both defined in copylib/). The register
# reservation and the layout are GCC's switches: the fuzz build's clang
# chooses its own registers and layout.
function(copy_routine_options)
  cmake_parse_arguments(PARSE_ARGV 0 option
    "LOOPS_STAY_LOOPS;NO_VECTORIZE;VECTORS_IN_ZMM16_31;NO_VZEROUPPER;SHORT_PATH_LAYOUT" "" "")
  set(sources ${option_UNPARSED_ARGUMENTS})
  set(options)
  set(gnu $<CXX_COMPILER_ID:GNU>)
  if(option_LOOPS_STAY_LOOPS)
    # A loop of moves must not become a call of the C library's memcpy or
    # memset: the library is that memcpy under the preload library.
    list(APPEND options
      "$<IF:${gnu},-fno-tree-loop-distribute-patterns,-fno-builtin-memcpy;-fno-builtin-memset>")
  endif()
  if(option_NO_VECTORIZE)
    # Baseline code that runs on fast_copy's first call: its few ranges gain
    # nothing from a vector loop, and the Windows cross-compiler would spell
    # its aligned moves unaligned.
    list(APPEND options -fno-tree-vectorize)
  endif()
  if(option_VECTORS_IN_ZMM16_31)
    # xmm0-15 out of the compiler's hands: its 512-bit values live in
    # zmm16-31, which only EVEX instructions reach, so the upper halves of
    # ymm0-15 stay clean and no VZEROUPPER is needed.
    foreach(register RANGE 15)
      list(APPEND options "$<${gnu}:-ffixed-xmm${register}>")
    endforeach()
  endif()
  if(option_NO_VZEROUPPER)
    # The file places its VZEROUPPER itself (the 32-byte routines, after
    # their loops and never on the short path) or needs none (the 64-byte
    # routines keep to zmm16-31).
    list(APPEND options -mno-vzeroupper)
  endif()
  if(option_SHORT_PATH_LAYOUT)
    # The AVX-512 variants and their medium path share their short paths'
    # instructions; laid out alike (each function and each block reached
    # only by a jump on a 64-byte boundary, padding never run), they sit
    # alike in the fetch blocks, and one costs what the other does. Each
    # path returns on its own: merged, the paths would end in a taken jump
    # to one shared return.
    list(APPEND options "$<${gnu}:-falign-functions=64;-falign-jumps=64;-fno-crossjumping;-fno-tree-tail-merge>")
  endif()
  set_property(SOURCE ${sources} TARGET_DIRECTORY copylib APPEND PROPERTY COMPILE_OPTIONS "${options}")
endfunction()
