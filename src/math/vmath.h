// The whole math library in one include.
#ifndef MATH_VMATH_H_
#define MATH_VMATH_H_

#include "math/basis.h"
#include "math/constants.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "math/spline.h"
#include "math/surface.h"
#include "math/vector.h"

#endif  // MATH_VMATH_H_
