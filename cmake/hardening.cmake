# The hardening that a distribution gives every C and C++ program: stack
# protector, checked buffer functions, stack-clash and control-flow
# protection (x86) or branch protection (arm64), position-independent
# programs and relocations made read-only at start. ELF only: with mingw-w64 the first two would need libssp's DLL
# beside each program, and its linker already marks Windows programs for
# ASLR and DEP.

option(ENABLE_HARDENING "Build with the hardening flags of a distribution" ON)
if(NOT ENABLE_HARDENING OR WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

target_compile_options(project_options INTERFACE -fstack-protector-strong)
# Control-flow protection is x86's, branch protection arm64's: clang takes
# either anywhere, unused, with a warning.
set(hardening_flags -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
  list(APPEND hardening_flags -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  list(APPEND hardening_flags -mbranch-protection=standard)
endif()
foreach(flag IN LISTS hardening_flags)
  string(MAKE_C_IDENTIFIER "compiler_has${flag}" compiler_has_flag)
  check_cxx_compiler_flag(${flag} ${compiler_has_flag})
  if(${compiler_has_flag})
    target_compile_options(project_options INTERFACE ${flag})
  endif()
endforeach()

# The checks need an optimized build, and the sanitizers check more.
if(NOT ENABLE_SANITIZERS)
  target_compile_definitions(project_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

target_link_options(project_options INTERFACE -Wl,-z,relro -Wl,-z,now)
