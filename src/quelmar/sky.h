// The sky box: a cube seen from inside, showing a cube map on its faces.
#ifndef QUELMAR_SKY_H_
#define QUELMAR_SKY_H_

class Object;
class Texture;

// A new object (owned by the caller): a cube of edge size around the
// origin with its faces turned inwards, each vertex's texture coordinates
// pointing from the centre through it so that cube lies on the faces, lit
// by emission alone and clamped at the seams.
Object *create_skycube(float size, Texture *cube);

#endif  // QUELMAR_SKY_H_
