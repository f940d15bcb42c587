// The show's parts made from shader files: every "NAME.glsl" in the show's
// "parts/" folder is a part named NAME (p_shader.h), built after the
// built-in parts. A file that does not make a part is reported, naming the
// file and the problem, and the show goes on without it.
#ifndef SHADER_PARTS_H_
#define SHADER_PARTS_H_

#include <string>
#include <vector>

namespace dsys { class Part; }

// The folder of shader parts, relative to the show directory.
extern const char *const shader_parts_dir;  // "parts"

// Builds a part for every file of dir not yet among `parts`, in the order
// of their names, and appends it to `parts`; returns the new ones (not yet
// registered with the demo system). A name a part of `parts` already has
// (a built-in part) is refused with an error, and that part stays.
std::vector<dsys::Part *> add_shader_parts(const char *dir, std::vector<dsys::Part *> *parts);

// For live reload: when path (relative to the show directory) is the file
// of a shader part among `parts`, builds that part's program again (the
// previous one runs on when the new one fails). True when path is a shader
// part's file, or a new file of the folder (taken up with the script).
bool shader_part_file_changed(const std::string &path, const std::vector<dsys::Part *> &parts);

#endif  // SHADER_PARTS_H_
