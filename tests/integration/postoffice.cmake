# The Post Office's script tests: the batch file under shellcheck, and the settings store against
# a real keyring inside a session bus of its own.
kestova_add_script_test(batch_file_shellcheck integration shellcheck
    ARGS ${CMAKE_SOURCE_DIR}/resources/zorvelftp.bat ${CMAKE_CURRENT_LIST_DIR}/with_keyring.sh
    TIMEOUT 60)

add_executable(integration_keyring_case ${CMAKE_CURRENT_LIST_DIR}/keyring_case.cpp)
target_link_libraries(integration_keyring_case PRIVATE kestova_test_support)
kestova_add_script_test(settings_keyring integration ${CMAKE_CURRENT_LIST_DIR}/with_keyring.sh
    ARGS $<TARGET_FILE:integration_keyring_case> TIMEOUT 120)

# The production FTP servers and nginx, started by the test itself (tools/ci/test-servers.sh
# makes them ready): some forty servers in all, each up in under a second.
set_tests_properties(integration_tst_production_servers PROPERTIES TIMEOUT 400)
