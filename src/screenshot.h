// The viewer's screenshot key: numbered TGA files in the folder the show
// was started from, or in the user's pictures or home folder when that
// folder cannot be written; the console says where each one went.
#ifndef SCREENSHOT_H_
#define SCREENSHOT_H_

// Saves the frame as the next quelmar_shotNNNN.tga. Returns false after a
// warning when the file cannot be written; the next call takes the next
// number all the same.
bool take_screenshot();

#endif  // SCREENSHOT_H_
