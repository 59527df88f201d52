# The packages: the setup program driven under Wine, the zip's contents checked on the host.
# Package.cmake is included here already (the top CMakeLists.txt includes it after the
# tests) for the package paths.
include(${CMAKE_SOURCE_DIR}/cmake/Package.cmake)

if(TARGET package_installer)
  vrn_e2e(NAME e2e_package SOURCES package_tests.cpp)
  add_dependencies(e2e_package package_installer)
  # Put in place of the prefix's icacls.exe by the tests that check the setup's call.
  add_executable(e2e_icacls_standin icacls_standin.cpp)
  target_link_options(e2e_icacls_standin PRIVATE -municode)
  target_link_libraries(e2e_icacls_standin PRIVATE shell32)
  add_dependencies(e2e_package e2e_icacls_standin e2e_plain_pvlx)
  # The setup's judgement of the folders above the program folder alone, on descriptors
  # made from SDDL texts: the rules that Wine cannot show on a real folder.
  set(vrn_folder_judge ${CMAKE_CURRENT_BINARY_DIR}/folder_judge.exe)
  add_custom_command(OUTPUT ${vrn_folder_judge}
    COMMAND ${VRN_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DARCH=${VRN_ARCH} -DOUTFILE=${vrn_folder_judge}
            -DPACKAGING=${CMAKE_SOURCE_DIR}/packaging ${CMAKE_CURRENT_LIST_DIR}/folder_judge.nsi
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/folder_judge.nsi ${CMAKE_SOURCE_DIR}/packaging/FolderJudge.nsh
    COMMENT "Building the setup's folder judgement for its test"
    VERBATIM)
  add_custom_target(e2e_folder_judge DEPENDS ${vrn_folder_judge})
  add_dependencies(e2e_package e2e_folder_judge)
  target_compile_definitions(e2e_package PRIVATE
    VRN_ICACLS_STANDIN="$<TARGET_FILE:e2e_icacls_standin>"
    VRN_FOLDER_JUDGE="${vrn_folder_judge}"
    VRN_PACKAGE_SETUP="${VRN_PACKAGE_SETUP}"
    VRN_CONFIG_DIR="${CMAKE_SOURCE_DIR}/config"
    VRN_PROGRAM_EXE="$<TARGET_FILE:VRNCreator>"
    VRN_CHECK_EXE="$<TARGET_FILE:VRNCheck>"
    VRN_HOST32_EXE="${VRN_HOST32_EXE}"
    VRN_PLAIN_DLL="$<TARGET_FILE:e2e_plain_pvlx>"
    VRN_SIMULATOR_DLL="$<TARGET_FILE:PVLXSim>"
    VRN_ZIP_README="${vrn_pkg}/text/README.txt"
    VRN_GUIDES_DIR="${VRN_GUIDES_DIR}")
  # The shortcuts are read through the shell's COM objects.
  target_link_libraries(e2e_package PRIVATE ole32 uuid)
else()
  # Without makensis there is no setup to install and test.
  vrn_unbuilt(package_tests.cpp icacls_standin.cpp)
endif()

# The hosts, one argument: "|" between them.
string(REPLACE ";" "|" vrn_hosts_arg "${VRN_HOST_EXES}")
add_test(NAME ${VRN_ARCH}.package_zip
  COMMAND ${CMAKE_COMMAND} -DZIP=${VRN_PACKAGE_ZIP} -DCONFIG=${CMAKE_SOURCE_DIR}/config
          -DPROGRAM=$<TARGET_FILE:VRNCreator> -DCHECKER=$<TARGET_FILE:VRNCheck> -DSIMULATOR=$<TARGET_FILE:PVLXSim>
          -DHOSTS=${vrn_hosts_arg}
          -DCHANGES=${CMAKE_SOURCE_DIR}/CHANGES.md -DGUIDES=${VRN_GUIDES_DIR}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package_zip
          -P ${CMAKE_CURRENT_LIST_DIR}/package_zip_check.cmake)
# It runs on the host, not under Wine: cheap enough for an emulated 32-bit run too.
set_tests_properties(${VRN_ARCH}.package_zip PROPERTIES LABELS smoke)
