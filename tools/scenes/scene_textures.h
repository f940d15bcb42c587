// The texture images that the generated scenes' materials and the particle
// descriptions name, drawn procedurally.
#ifndef TOOLS_SCENES_SCENE_TEXTURES_H_
#define TOOLS_SCENES_SCENE_TEXTURES_H_

// Writes every image under `data_dir`/img. Returns false (after a message
// naming the file) when one cannot be written.
bool write_scene_textures(const char *data_dir);

#endif  // TOOLS_SCENES_SCENE_TEXTURES_H_
