# What makes a release build reproducible and, with a certificate, signed. Included by the
# top CMakeLists.txt before any target is made.
#
# Reproducible: the same sources give the same bytes in any folder at any time.
#   - VRN_SOURCE_DATE_EPOCH: the one time of a build, the environment's SOURCE_DATE_EPOCH
#     or else the commit time of the checked-out commit (when this folder was configured;
#     the scripts configure anew every time). The linker writes it as the shipped
#     programs' PE time stamp (ld reads SOURCE_DATE_EPOCH; vrn_shipped below), and the
#     packages give it to every file.
#   - no build folder or checkout path in an object: -ffile-prefix-map.
# Signed (Authenticode, SHA-256, osslsigncode): when VRN_SIGN_PFX (a PKCS#12 file) and
# VRN_SIGN_PASSWORD_FILE (a file holding its password) are given, in the environment or
# as cache variables, with VRN_SIGN_TIMESTAMP_URL optionally (an RFC 3161 time-stamp
# server). The password stays in its file: osslsigncode reads it there (-readpass), so it
# is on no command line and in no log. An empty VRN_SIGN_PFX turns signing off again.
include_guard(GLOBAL)

# ---- The build's time ----------------------------------------------------------------
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(vrn_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_program(VRN_GIT git)
  set(vrn_epoch "")
  if(VRN_GIT)
    execute_process(COMMAND ${VRN_GIT} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE vrn_epoch RESULT_VARIABLE vrn_git_rc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(vrn_git_rc)
      set(vrn_epoch "")
    endif()
  endif()
  if(vrn_epoch STREQUAL "")
    # 1980-01-01, the earliest time a zip entry can carry.
    set(vrn_epoch 315532800)
    message(NOTICE "No commit to take the build's time from (no git checkout, no SOURCE_DATE_EPOCH): "
                   "the programs and packages carry 1980-01-01")
  endif()
endif()
if(NOT vrn_epoch MATCHES "^[0-9]+$" OR vrn_epoch LESS 315532800)
  message(FATAL_ERROR "SOURCE_DATE_EPOCH=${vrn_epoch}: seconds since 1970 are needed, 1980 or later (a zip holds no earlier time)")
endif()
set(VRN_SOURCE_DATE_EPOCH ${vrn_epoch} CACHE INTERNAL "The build's time: the programs' PE time stamp and the packages' file times")

# __FILE__ and any path the compiler keeps name the file from the top of the checkout (or
# of the build folder), never the folder a build ran in. The build folder, often inside
# the checkout, comes last: the last matching map wins.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=;-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/>")
# The compile commands of this build, for the static analysis (scripts/analyze.py).
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# ---- Signing -------------------------------------------------------------------------
# The nested build of the 32-bit library host (libhost/CMakeLists.txt) signs nothing: the
# build around it signs its copy.
if(VRN_HOST_ONLY)
  set(VRN_SIGNER "")
  set(VRN_SIGN_INPUTS "")
endif()
if(NOT VRN_HOST_ONLY)
foreach(v VRN_SIGN_PFX VRN_SIGN_PASSWORD_FILE VRN_SIGN_TIMESTAMP_URL)
  if(DEFINED ENV{${v}})
    set(${v} "$ENV{${v}}" CACHE STRING "Code signing: see cmake/Release.cmake" FORCE)
  else()
    set(${v} "" CACHE STRING "Code signing: see cmake/Release.cmake")
  endif()
endforeach()

# vrn_shell_quote(var text): text as one word for sh, in single quotes.
function(vrn_shell_quote var text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${var} "'${text}'" PARENT_SCOPE)
endfunction()

# vrn_say_once(text...): says the text when this folder's signing is new or changed, not
# again at every later configure of it.
function(vrn_say_once)
  string(CONCAT text ${ARGV})
  if(NOT "${text}" STREQUAL "${VRN_SIGNING_SAID}")
    message(NOTICE "${text}")
  endif()
  set(VRN_SIGNING_SAID "${text}" CACHE INTERNAL "What the configure step said about signing")
endfunction()

set(VRN_SIGNER "")
if(VRN_SIGN_PFX STREQUAL "")
  vrn_say_once("No code-signing certificate given (VRN_SIGN_PFX, VRN_SIGN_PASSWORD_FILE): "
               "VRNCreator.exe, VRNCheck.exe and the packages of this build are UNSIGNED")
else()
  if(VRN_SIGN_PASSWORD_FILE STREQUAL "")
    message(FATAL_ERROR "Signing with VRN_SIGN_PFX needs VRN_SIGN_PASSWORD_FILE too (the file holding its password)")
  endif()
  foreach(v VRN_SIGN_PFX VRN_SIGN_PASSWORD_FILE)
    if(NOT IS_ABSOLUTE "${${v}}" OR NOT EXISTS "${${v}}" OR IS_DIRECTORY "${${v}}")
      message(FATAL_ERROR "${v}=${${v}}: not the absolute path of a file")
    endif()
  endforeach()
  find_program(VRN_OSSLSIGNCODE osslsigncode)
  if(NOT VRN_OSSLSIGNCODE)
    message(FATAL_ERROR "osslsigncode not found (Debian package osslsigncode; scripts/setup.sh installs it)")
  endif()
  # build/<arch>/sign-file FILE DESCRIPTION signs FILE in place: the build calls it for the
  # programs, makensis for the uninstaller and the setup. It holds the paths, never the
  # password.
  set(VRN_SIGNER ${CMAKE_BINARY_DIR}/sign-file)
  vrn_shell_quote(q_script "${CMAKE_SOURCE_DIR}/scripts/sign-file.sh")
  vrn_shell_quote(q_tool "${VRN_OSSLSIGNCODE}")
  vrn_shell_quote(q_pfx "${VRN_SIGN_PFX}")
  vrn_shell_quote(q_pass "${VRN_SIGN_PASSWORD_FILE}")
  vrn_shell_quote(q_url "${VRN_SIGN_TIMESTAMP_URL}")
  # Rewritten only when it changes: the signed files depend on it (and on the certificate),
  # so another certificate signs them anew.
  file(WRITE ${VRN_SIGNER}.in
    "#!/bin/sh\n# Made by cmake/Release.cmake: signs FILE in place (sign-file FILE DESCRIPTION).\n"
    "VRN_OSSLSIGNCODE=${q_tool} VRN_SIGN_PFX=${q_pfx} VRN_SIGN_PASSWORD_FILE=${q_pass} VRN_SIGN_TIMESTAMP_URL=${q_url} \\\n"
    "  exec ${q_script} \"$@\"\n")
  file(CHMOD ${VRN_SIGNER}.in PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  configure_file(${VRN_SIGNER}.in ${VRN_SIGNER} COPYONLY)
  set(VRN_SIGN_INPUTS ${VRN_SIGNER} ${VRN_SIGN_PFX})
  if(VRN_SIGN_TIMESTAMP_URL STREQUAL "")
    vrn_say_once("Signing with ${VRN_SIGN_PFX}, without a time stamp (VRN_SIGN_TIMESTAMP_URL): "
                 "the signatures are valid only while the certificate is")
  else()
    vrn_say_once("Signing with ${VRN_SIGN_PFX}, time-stamped by ${VRN_SIGN_TIMESTAMP_URL}")
  endif()
endif()
if(NOT VRN_SIGNER)
  set(VRN_SIGN_INPUTS "")
  file(REMOVE ${CMAKE_BINARY_DIR}/sign-file ${CMAKE_BINARY_DIR}/sign-file.in)
endif()

endif()  # NOT VRN_HOST_ONLY

# vrn_shipped(target [SIGNED description]): a program or DLL the packages carry. Its PE
# time stamp is the build's time: the linker takes it from the environment, which the
# link is given whatever the build command's (only these links: the tests' programs are
# not relinked for every new commit). SIGNED: it is signed once it is linked, with that
# description, when a certificate is given. Call it in the folder that made the target.
function(vrn_shipped target)
  cmake_parse_arguments(S "" "SIGNED" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${VRN_SOURCE_DATE_EPOCH}"
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${VRN_SOURCE_DATE_EPOCH}")
  if(S_SIGNED AND VRN_SIGNER)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VRN_SIGN_INPUTS})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${VRN_SIGNER} $<TARGET_FILE:${target}> "${S_SIGNED}"
      COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
      VERBATIM)
  endif()
endfunction()
