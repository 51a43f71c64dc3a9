kestova_add_script_test(desktop_files integration ${CMAKE_CURRENT_SOURCE_DIR}/integration/test_desktop_files.sh
    TIMEOUT 120)
