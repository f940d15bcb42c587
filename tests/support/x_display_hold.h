// Keeps one connection to the X server open for the life of the test
// process. An X server resets when its last client disconnects and refuses
// connections while it does, so a test that opens windows one after another
// (in child processes) would otherwise race the reset.
#ifndef TEST_SUPPORT_X_DISPLAY_HOLD_H_
#define TEST_SUPPORT_X_DISPLAY_HOLD_H_

// Opens the connection on the first call; later calls do nothing. Returns
// false when there is no X server to connect to.
bool hold_x_display();

#endif  // TEST_SUPPORT_X_DISPLAY_HOLD_H_
