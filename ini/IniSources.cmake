# The INI layer's sources, named once for the product and for the fuzzer, which
# builds them with its own compiler and flags. Set ORVEK_INI_DIR to this folder
# before including it.
set(ORVEK_INI_SOURCES
    ${ORVEK_INI_DIR}/Cp1251.cpp
    ${ORVEK_INI_DIR}/IniDocument.cpp
    ${ORVEK_INI_DIR}/IniFile.cpp
    ${ORVEK_INI_DIR}/IniValueText.cpp
    ${ORVEK_INI_DIR}/SectionsGone.cpp
    ${ORVEK_INI_DIR}/Utf8Path.cpp
    ${ORVEK_INI_DIR}/platform/FileLock.cpp
    ${ORVEK_INI_DIR}/platform/FileOps.cpp)
set(ORVEK_INI_POSIX_SOURCES
    ${ORVEK_INI_DIR}/platform/posix/FileLock.cpp
    ${ORVEK_INI_DIR}/platform/posix/FileSizeSignal.cpp
    ${ORVEK_INI_DIR}/platform/posix/FileOps.cpp
    ${ORVEK_INI_DIR}/platform/posix/TempFile.cpp)
set(ORVEK_INI_WIN32_SOURCES
    ${ORVEK_INI_DIR}/platform/win32/FileLock.cpp
    ${ORVEK_INI_DIR}/platform/win32/FileSizeSignal.cpp
    ${ORVEK_INI_DIR}/platform/win32/FileOps.cpp
    ${ORVEK_INI_DIR}/platform/win32/HeldFolder.cpp)
