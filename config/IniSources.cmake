# The INI layer's sources, named once for the product and for the fuzzer, which
# builds them with its own compiler and flags. Set ORVEK_CONFIG_DIR to this folder
# before including it.
set(ORVEK_INI_SOURCES
    ${ORVEK_CONFIG_DIR}/Cp1251.cpp
    ${ORVEK_CONFIG_DIR}/IniDocument.cpp
    ${ORVEK_CONFIG_DIR}/IniFile.cpp
    ${ORVEK_CONFIG_DIR}/IniValueText.cpp
    ${ORVEK_CONFIG_DIR}/SectionsGone.cpp
    ${ORVEK_CONFIG_DIR}/Utf8Path.cpp
    ${ORVEK_CONFIG_DIR}/platform/FileLock.cpp
    ${ORVEK_CONFIG_DIR}/platform/FileOps.cpp)
set(ORVEK_INI_POSIX_SOURCES
    ${ORVEK_CONFIG_DIR}/platform/posix/FileLock.cpp
    ${ORVEK_CONFIG_DIR}/platform/posix/FileOps.cpp
    ${ORVEK_CONFIG_DIR}/platform/posix/TempFile.cpp)
set(ORVEK_INI_WIN32_SOURCES
    ${ORVEK_CONFIG_DIR}/platform/win32/FileLock.cpp
    ${ORVEK_CONFIG_DIR}/platform/win32/FileOps.cpp)
