// The show's 3D Studio scenes, one writer per file. Each returns false
// (after a message naming the file) when it cannot write.
#ifndef TOOLS_SCENES_SCENES_H_
#define TOOLS_SCENES_SCENES_H_

// "Box01", "Sphere01" to "Sphere04" on looping paths, and a camera.
bool write_cube_traj(const char *path);

// Six floating platforms over a ground, a fire stand, lights, a camera and
// the touring "Sphere01".
bool write_six_platforms(const char *path);

// The places of the platform scene's fires as a curve file of offsets
// from the fire emitter, for the fire's particle description.
bool write_fire_sites(const char *path);
// The greetings as solid lettering flying past the origin, the gaze-leading
// "Sphere01", lights and a camera. `font_path` is a TrueType font.
bool write_fly_greets(const char *path, const char *font_path);

// The line-art designs "des_sq", "des_sp" and "des_fl".
bool write_designs(const char *path);

#endif  // TOOLS_SCENES_SCENES_H_
