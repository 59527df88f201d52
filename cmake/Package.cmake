# Packages of this architecture's program folder, beside the staged folder (out/):
#   package_zip       -> VRNCreator-<version>-<arch>.zip
#   package_installer -> VRNCreator-<version>-<arch>-setup.exe (NSIS, packaging/VRNCreator.nsi)
#   package_sums      -> SHA256SUMS, the checksums of the packages beside them
# Both hold the program, its installation check VRNCheck.exe, the library hosts (x64:
# VRNHost64.exe and VRNHost32.exe, x86: VRNHost32.exe), README.txt, CHANGES.md, the
# guides (Guides\), the sample configuration, the Settings tree and del_debug2.bat, but
# never the scanner simulator as "PVLX.dll": the real library comes from the scanner
# vendor. The simulator goes along as demo\PVLXSim.dll, for training.
# Each takes a second or so, hence part of `all`.
# Reproducible (cmake/Release.cmake): every file of the packaged folder carries the build's
# time VRN_SOURCE_DATE_EPOCH, which the setup stores and installs with it; the zip is packed
# in a fixed order (scripts/pack.py). makensis adds nothing of its own run: the setup's PE
# header is that of NSIS's stub (its time stamp the nsis package's), the uninstaller is
# written only when the setup runs. With a certificate, the programs are signed when they
# are linked, the uninstaller and the setup by makensis (packaging/VRNCreator.nsi, SIGN).
#
# Included by the top CMakeLists.txt and, earlier, by the package tests (which need
# the paths below); the guard keeps it to one inclusion.
include_guard(GLOBAL)

get_filename_component(VRN_PACKAGE_DIR ${VRN_OUT_DIR} DIRECTORY)
set(VRN_PACKAGE_NAME VRNCreator-${PROJECT_VERSION}-${VRN_ARCH})
set(VRN_PACKAGE_ZIP ${VRN_PACKAGE_DIR}/${VRN_PACKAGE_NAME}.zip)
set(VRN_PACKAGE_SETUP ${VRN_PACKAGE_DIR}/${VRN_PACKAGE_NAME}-setup.exe)

# The packaged program folder is assembled from the build's own outputs and config/,
# not copied from the staged folder: that one carries the simulator as PVLX.dll and
# whatever a demo run left there.
set(vrn_pkg ${CMAKE_BINARY_DIR}/package)
set(vrn_pkg_tree ${vrn_pkg}/VRNCreator)
set(VRN_VERSION ${PROJECT_VERSION})
if(VRN_ARCH STREQUAL "x64")
  set(VRN_BITS 64-bit)
else()
  set(VRN_BITS 32-bit)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.txt.in ${vrn_pkg}/text/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/packaging/demo-README.txt ${vrn_pkg}/text/demo-README.txt @ONLY NEWLINE_STYLE CRLF)

# The guides on the service PC: these Markdown files rendered as HTML pages into Guides\
# (scripts/render-guides.py), with the pictures they show. A new guide: add it here. Every
# guide a listed one links to must be listed too; the build fails otherwise, and on raw
# HTML, a link out other than https: or mailto:, or a Markdown file's name the reader
# cannot open (CHANGES.md lies beside the program).
set(VRN_GUIDES
  docs/user-guide.md docs/settings-page.md docs/creation-page.md docs/ui.md
  docs/installation.md docs/configuration.md docs/log.md docs/simulator.md
  CHANGES.md)
set(VRN_GUIDES_DIR ${vrn_pkg}/Guides)
# Debian's own Python, which has the Markdown reader (python3-markdown-it), before any
# other on the PATH.
find_program(VRN_PYTHON3 python3 HINTS /usr/bin)
execute_process(COMMAND ${VRN_PYTHON3} -c "import markdown_it" RESULT_VARIABLE vrn_no_markdown OUTPUT_QUIET ERROR_QUIET)
if(vrn_no_markdown)
  message(FATAL_ERROR "${VRN_PYTHON3} cannot import markdown_it, which renders the guides: "
                      "install the Debian package python3-markdown-it (scripts/setup.sh does)")
endif()
list(TRANSFORM VRN_GUIDES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE vrn_guide_sources)
file(GLOB vrn_doc_images CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*)
add_custom_command(OUTPUT ${VRN_GUIDES_DIR}/index.html
  COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/render-guides.py --version ${PROJECT_VERSION}
          --beside CHANGES.md ${VRN_GUIDES_DIR} ${vrn_guide_sources}
  DEPENDS ${vrn_guide_sources} ${vrn_doc_images} ${CMAKE_SOURCE_DIR}/scripts/render-guides.py
  COMMENT "Rendering the guides"
  VERBATIM)

file(GLOB_RECURSE vrn_config_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/*)
add_custom_command(OUTPUT ${vrn_pkg}/tree.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${vrn_pkg_tree}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vrn_pkg_tree}/demo ${vrn_pkg_tree}/Settings
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/config ${vrn_pkg_tree}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VRNCreator> ${vrn_pkg}/text/README.txt ${CMAKE_SOURCE_DIR}/CHANGES.md
          ${vrn_pkg_tree}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VRNCheck> ${VRN_HOST_EXES} ${vrn_pkg_tree}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:PVLXSim> ${vrn_pkg_tree}/demo/
  COMMAND ${CMAKE_COMMAND} -E copy ${vrn_pkg}/text/demo-README.txt ${vrn_pkg_tree}/demo/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VRN_GUIDES_DIR} ${vrn_pkg_tree}/Guides
  # The setup stores each file's time and installs it so: the build's, not the copy's.
  COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/pack.py times ${VRN_SOURCE_DATE_EPOCH} ${vrn_pkg_tree}
  COMMAND ${CMAKE_COMMAND} -E touch ${vrn_pkg}/tree.stamp
  DEPENDS VRNCreator VRNCheck PVLXSim ${VRN_HOST_TARGETS} ${VRN_HOST_EXES} ${vrn_config_files} ${vrn_pkg}/text/README.txt ${vrn_pkg}/text/demo-README.txt
          ${CMAKE_SOURCE_DIR}/CHANGES.md ${VRN_GUIDES_DIR}/index.html ${CMAKE_SOURCE_DIR}/scripts/pack.py
  COMMENT "Assembling the packaged program folder"
  VERBATIM)

add_custom_command(OUTPUT ${VRN_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VRN_PACKAGE_DIR}
  COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/pack.py zip ${VRN_SOURCE_DATE_EPOCH} ${VRN_PACKAGE_ZIP} ${vrn_pkg} VRNCreator
  DEPENDS ${vrn_pkg}/tree.stamp ${CMAKE_SOURCE_DIR}/scripts/pack.py
  COMMENT "Packing ${VRN_PACKAGE_NAME}.zip"
  VERBATIM)
add_custom_target(package_zip ALL DEPENDS ${VRN_PACKAGE_ZIP})

set(vrn_packages ${VRN_PACKAGE_ZIP})
find_program(VRN_MAKENSIS makensis)
if(VRN_MAKENSIS)
  set(vrn_nsi ${CMAKE_SOURCE_DIR}/packaging/VRNCreator.nsi)
  set(vrn_nsis_sign "")
  if(VRN_SIGNER)
    set(vrn_nsis_sign -DSIGN=${VRN_SIGNER})
  endif()
  add_custom_command(OUTPUT ${VRN_PACKAGE_SETUP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VRN_PACKAGE_DIR}
    COMMAND ${VRN_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DARCH=${VRN_ARCH} -DVERSION=${PROJECT_VERSION}
            -DPROGRAM_DIR=${vrn_pkg_tree} -DICON=${CMAKE_SOURCE_DIR}/res/VRNCreator.ico
            -DOUTFILE=${VRN_PACKAGE_SETUP} ${vrn_nsis_sign} ${vrn_nsi}
    DEPENDS ${vrn_pkg}/tree.stamp ${vrn_nsi} ${CMAKE_SOURCE_DIR}/packaging/FolderJudge.nsh
            ${CMAKE_SOURCE_DIR}/res/VRNCreator.ico ${VRN_SIGN_INPUTS}
    COMMENT "Building ${VRN_PACKAGE_NAME}-setup.exe"
    VERBATIM)
  add_custom_target(package_installer ALL DEPENDS ${VRN_PACKAGE_SETUP})
  list(APPEND vrn_packages ${VRN_PACKAGE_SETUP})
else()
  message(WARNING "makensis not found (Debian package nsis): no installer, no installer test")
endif()

# SHA256SUMS beside the packages: this architecture's lines, renewed whenever one of its
# packages is newer (the other architecture's build keeps them).
set(VRN_PACKAGE_SUMS ${VRN_PACKAGE_DIR}/SHA256SUMS)
add_custom_command(OUTPUT ${VRN_PACKAGE_SUMS}
  COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/pack.py sums ${VRN_PACKAGE_SUMS} ${vrn_packages}
  DEPENDS ${vrn_packages} ${CMAKE_SOURCE_DIR}/scripts/pack.py
  COMMENT "Listing the packages' checksums in SHA256SUMS"
  VERBATIM)
add_custom_target(package_sums ALL DEPENDS ${VRN_PACKAGE_SUMS})
