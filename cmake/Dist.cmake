# What a Windows user downloads: build/<preset>/dist/quillmere/ with the
# program, the built-in engine's model, the program's licence, a read-me and
# the licence texts of everything linked in or shipped, and the same folder
# as quillmere-windows-x64.zip (64-bit) or quillmere-windows-x86.zip (32-bit).
set(QM_MODEL_SOURCE /usr/share/pocketsphinx/model/en-us CACHE PATH "Debian's pocketsphinx-en-us model")
if(NOT EXISTS ${QM_MODEL_SOURCE}/en-us/mdef OR NOT EXISTS ${QM_MODEL_SOURCE}/cmudict-en-us.dict)
  message(FATAL_ERROR "The speech model is missing from ${QM_MODEL_SOURCE} (Debian: pocketsphinx-en-us)")
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QM_DIST_ARCH x64)
else()
  set(QM_DIST_ARCH x86)
endif()
set(QM_DIST_ROOT ${CMAKE_BINARY_DIR}/dist)
set(QM_DIST_DIR ${QM_DIST_ROOT}/quillmere)
set(QM_DIST_ZIP ${QM_DIST_ROOT}/quillmere-windows-${QM_DIST_ARCH}.zip CACHE INTERNAL "What a Windows user downloads")

# The acoustic model and the dictionary; the language models are not used.
file(GLOB _qm_acoustic ${QM_MODEL_SOURCE}/en-us/*)
set(_qm_model_files ${QM_MODEL_SOURCE}/cmudict-en-us.dict ${_qm_acoustic})

# Windows' Notepad before 2018 shows a file with LF line ends as one line.
set(_qm_readme ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/app/win32/README.txt.in ${_qm_readme} @ONLY NEWLINE_STYLE CRLF)

# Licence file in the folder <- where Debian or the source package keeps it:
# one for each thing linked in (zlib inflates the pictures) or shipped.
set(_qm_licences
  "sphinxbase.txt=${QM_SPHINXBASE_DIR}/LICENSE"
  "sphinxbase-debian-copyright.txt=${QM_SPHINXBASE_DIR}/debian/copyright"
  "pocketsphinx.txt=${QM_POCKETSPHINX_DIR}/LICENSE"
  "pocketsphinx-debian-copyright.txt=${QM_POCKETSPHINX_DIR}/debian/copyright"
  "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-common/copyright"
  "gcc-runtime-libgcc-libstdc++.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
  "zlib.txt=/usr/share/doc/libz-mingw-w64-dev/copyright")
# Debian builds pocketsphinx-en-us from the pocketsphinx sources, and its
# copyright file is that package's: shipped once, as the one above. Should
# the two part, the model's text must be shipped too.
set(_qm_model_copyright /usr/share/doc/pocketsphinx-en-us/copyright)
file(SHA256 ${_qm_model_copyright} _qm_model_sum)
file(SHA256 ${QM_POCKETSPHINX_DIR}/debian/copyright _qm_pocketsphinx_sum)
if(NOT _qm_model_sum STREQUAL _qm_pocketsphinx_sum)
  message(FATAL_ERROR "${_qm_model_copyright} differs from pocketsphinx's debian/copyright: ship it as well")
endif()

set(_qm_copy_licences "")
set(_qm_licence_sources "")
foreach(pair IN LISTS _qm_licences)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "Licence text missing: ${source}")
  endif()
  list(APPEND _qm_copy_licences COMMAND ${CMAKE_COMMAND} -E copy ${source} ${QM_DIST_DIR}/licences/${name})
  list(APPEND _qm_licence_sources ${source})
endforeach()

add_custom_command(OUTPUT ${QM_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QM_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_DIST_DIR}/model/en-us ${QM_DIST_DIR}/licences
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quillmere> ${PROJECT_SOURCE_DIR}/LICENSE ${_qm_readme} ${QM_DIST_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_MODEL_SOURCE}/cmudict-en-us.dict ${QM_DIST_DIR}/model/
  COMMAND ${CMAKE_COMMAND} -E copy ${_qm_acoustic} ${QM_DIST_DIR}/model/en-us/
  ${_qm_copy_licences}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QM_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${QM_DIST_ZIP} --format=zip quillmere
  WORKING_DIRECTORY ${QM_DIST_ROOT}
  DEPENDS quillmere ${_qm_model_files} ${_qm_licence_sources} ${PROJECT_SOURCE_DIR}/LICENSE ${_qm_readme}
  COMMENT "Packing the Windows download: ${QM_DIST_ZIP}"
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${QM_DIST_ZIP})

# The installer, beside the zip, installs the 64-bit build: the one the tests run.
if(QM_DIST_ARCH STREQUAL "x64")
  find_program(QM_MAKENSIS makensis REQUIRED)
  set(QM_DIST_SETUP ${QM_DIST_ROOT}/quillmere-windows-x64-setup.exe CACHE INTERNAL "The Windows installer")
  set(_qm_nsi ${PROJECT_SOURCE_DIR}/app/win32/installer.nsi)
  add_custom_command(OUTPUT ${QM_DIST_SETUP}
    COMMAND ${QM_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DDIST=${QM_DIST_DIR} -DICON=${QM_ICON_FILE}
            -DOUTFILE=${QM_DIST_SETUP} ${_qm_nsi}
    DEPENDS ${QM_DIST_ZIP} ${_qm_nsi} ${QM_ICON_FILE}
    COMMENT "Making the Windows installer: ${QM_DIST_SETUP}"
    VERBATIM)
  add_custom_target(dist-setup ALL DEPENDS ${QM_DIST_SETUP})
endif()
