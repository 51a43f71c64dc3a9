# The secrets test once more, with a real keyring on a session bus of its own: the passwords then
# live in the keyring, and the settings file must hold neither.
kestova_add_script_test(secrets_keyring integration ${CMAKE_CURRENT_LIST_DIR}/with_keyring.sh
    ARGS env KESTOVA_KEYRING_TEST=1 "QT_QPA_PLATFORM=offscreen:configfile=${KESTOVA_OFFSCREEN_CONFIG}"
        QTEST_FUNCTION_TIMEOUT=60000 $<TARGET_FILE:integration_tst_secrets>
    TIMEOUT 120)

# The download that the hostile-messages test interrupts with a signal.
add_executable(integration_interrupt_case ${CMAKE_CURRENT_LIST_DIR}/interrupt_case.cpp)
target_link_libraries(integration_interrupt_case PRIVATE kestova_test_support)
target_compile_definitions(integration_tst_hostile_messages PRIVATE
    KESTOVA_INTERRUPT_CASE="$<TARGET_FILE:integration_interrupt_case>")
add_dependencies(integration_tst_hostile_messages integration_interrupt_case)
set_tests_properties(integration_tst_hostile_messages PROPERTIES TIMEOUT 600)

# Stored settings that cannot be read: a damaged file, a keyring that hangs or is locked.
add_executable(integration_unreadable_settings_case
    ${CMAKE_CURRENT_LIST_DIR}/unreadable_settings_case.cpp)
target_link_libraries(integration_unreadable_settings_case PRIVATE kestova_test_support)
kestova_add_script_test(unreadable_settings integration ${CMAKE_CURRENT_LIST_DIR}/with_keyring.sh
    ARGS env "QT_QPA_PLATFORM=offscreen:configfile=${KESTOVA_OFFSCREEN_CONFIG}"
        QTEST_FUNCTION_TIMEOUT=60000 $<TARGET_FILE:integration_unreadable_settings_case>
    TIMEOUT 240)
