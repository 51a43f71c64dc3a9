# The secrets test once more, with a real keyring on a session bus of its own: the passwords then
# live in the keyring, and the settings file must hold neither.
kestova_add_script_test(secrets_keyring integration ${CMAKE_CURRENT_LIST_DIR}/with_keyring.sh
    ARGS env KESTOVA_KEYRING_TEST=1 "QT_QPA_PLATFORM=offscreen:configfile=${KESTOVA_OFFSCREEN_CONFIG}"
        QTEST_FUNCTION_TIMEOUT=60000 $<TARGET_FILE:integration_tst_secrets>
    TIMEOUT 120)
