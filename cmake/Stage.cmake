# Stages the program folder of this architecture into VRN_OUT_DIR (out/x86 or out/x64):
# the program and its installation check VRNCheck.exe, the library hosts (both in x64,
# VRNHost32.exe in x86), the scanner simulator in the place
# of "PVLX.dll" (the demo's scanner), the sample configuration, the sample settings tree
# and the sample clean-up batch file.
add_custom_target(stage ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VRN_OUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VRNCreator> $<TARGET_FILE:VRNCheck> ${VRN_HOST_EXES} ${VRN_OUT_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:PVLXSim> ${VRN_OUT_DIR}/PVLX.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:PVLXSim> ${VRN_OUT_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/config ${VRN_OUT_DIR}
  DEPENDS VRNCreator VRNCheck PVLXSim ${VRN_HOST_TARGETS}
  COMMENT "Staging the program folder in ${VRN_OUT_DIR}")
