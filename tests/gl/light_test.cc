// Lights programmed into OpenGL: positions in eye space under the current
// view, colours scaled by the intensity, attenuation, keyframes, the matrix
// stack left as found, and the bump light.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/light.h"
#include "quelmar/render_state.h"

namespace {

// Fixture sharing one scratch GL context across the suite; each test starts from an identity view
// with all eight fixed-function lights off.
class LightTest : public ::testing::Test {
protected:
	// The 64 x 64 context is opened once before the first test and closed after the last, so GL
	// state carries over between tests unless SetUp resets it.
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(64, 64)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	void SetUp() override
	{
		// Light positions are computed through the view matrix, and several tests install their
		// own view, so it goes back to identity before each test.
		set_matrix(XFORM_VIEW, Matrix4x4());
		// Tests check glIsEnabled on lights they did not program (LIGHT1 after programming
		// LIGHT0), so every light must start disabled.
		for(int i = 0; i < 8; i++) glDisable(GL_LIGHT0 + i);
	}
};

Vector4 gl_light(int index, GLenum what)
{
	// A query that writes nothing leaves -9 in each component, which cannot match any expected
	// value by chance.
	float v[4] = {-9, -9, -9, -9};
	glGetLightfv(GL_LIGHT0 + index, what, v);
	return Vector4(v[0], v[1], v[2], v[3]);
}

::testing::AssertionResult vec_near(const Vector4 &a, const Vector4 &b, float tol = 1e-5f)
{
	// Each component is compared separately against an absolute tolerance; one component out of
	// range fails the whole vector.
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol &&
			fabsf(a.w - b.w) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not " << b;
}

// Runs first (gtest keeps declaration order): nothing has claimed the bump
// light yet in this process.
TEST_F(LightTest, FirstProgrammedLightBecomesTheBumpLight)
{
	// Relies on no earlier test in this process having programmed a light.
	ASSERT_EQ(quelmar_state::bump_light, nullptr);
	PointLight first(Vector3(1, 2, 3), Color(1.0f));
	DirLight second(Vector3(0, -1, 0), Color(1.0f));
	PointLight unused(Vector3(0, 0, 0), Color(1.0f));

	second.set_gl_light(1, 0);
	// The first light programmed claims the bump light, whatever its index; programming another
	// afterwards leaves the claim unchanged.
	EXPECT_EQ(quelmar_state::bump_light, &second);
	first.set_gl_light(0, 0);
	EXPECT_EQ(quelmar_state::bump_light, &second);
}

TEST_F(LightTest, DirectionalLightPointsBackAlongItsTravel)
{
	DirLight light(Vector3(0, 0, -1), Color(1.0f));
	light.set_gl_light(0, 0);
	EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
	EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
	// A light travelling along -z is given to GL reversed, as (0,0,1) with w = 0, which marks it
	// directional.
	EXPECT_TRUE(vec_near(gl_light(0, GL_POSITION), Vector4(0, 0, 1, 0)));
	EXPECT_TRUE(vec_near(gl_light(0, GL_AMBIENT), Vector4(0, 0, 0, 1)));
	EXPECT_TRUE(vec_near(gl_light(0, GL_DIFFUSE), Vector4(1, 1, 1, 1)));
	EXPECT_TRUE(vec_near(gl_light(0, GL_SPECULAR), Vector4(1, 1, 1, 1)));

	// The node's rotation turns the direction: a quarter turn about y
	// takes the travel from -z to -x.
	light.set_rotation(Quaternion(Vector3(0, 1, 0), half_pi), LOCAL_PRS_TIME);
	light.set_gl_light(2, LOCAL_PRS_TIME);
	// The travel direction -x, reversed, gives (1,0,0,0).
	EXPECT_TRUE(vec_near(gl_light(2, GL_POSITION), Vector4(1, 0, 0, 0)));

	// The direction is a world one, seen through the view matrix.
	Matrix4x4 view;
	view.set_rotation(Vector3(0, 0, 1), half_pi);
	set_matrix(XFORM_VIEW, view);
	light.set_gl_light(3, LOCAL_PRS_TIME);
	// The rotation about y still applies; the world direction (1,0,0) seen through a quarter turn
	// about z becomes (0,1,0).
	EXPECT_TRUE(vec_near(gl_light(3, GL_POSITION), Vector4(0, 1, 0, 0)));
}

TEST_F(LightTest, PointLightSitsAtItsPositionUnderTheView)
{
	Matrix4x4 view;
	view.set_translation(Vector3(0, 0, 5));
	set_matrix(XFORM_VIEW, view);

	PointLight light(Vector3(1, 2, 3), Color(0.2f, 0.4f, 0.6f, 0.8f));
	light.set_attenuation(1.0f, 0.25f, 0.125f);
	light.set_gl_light(1, 0);
	EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
	// The point (1,2,3) plus the view's translation of (0,0,5) gives (1,2,8), with w = 1 marking a
	// positional light.
	EXPECT_TRUE(vec_near(gl_light(1, GL_POSITION), Vector4(1, 2, 8, 1)));
	// With the default intensity the colour passes through unchanged, alpha 0.8 included.
	EXPECT_TRUE(vec_near(gl_light(1, GL_DIFFUSE), Vector4(0.2f, 0.4f, 0.6f, 0.8f)));
	EXPECT_TRUE(vec_near(gl_light(1, GL_SPECULAR), Vector4(0.2f, 0.4f, 0.6f, 0.8f)));
	EXPECT_TRUE(vec_near(gl_light(1, GL_AMBIENT), Vector4(0, 0, 0, 1)));
	float att[3];
	glGetLightfv(GL_LIGHT1, GL_CONSTANT_ATTENUATION, &att[0]);
	glGetLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, &att[1]);
	glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &att[2]);
	EXPECT_EQ(att[0], 1.0f);
	EXPECT_EQ(att[1], 0.25f);
	EXPECT_EQ(att[2], 0.125f);
}

TEST_F(LightTest, PointLightKeyframesApplyExceptForTheLocalTime)
{
	PointLight light(Vector3(1, 0, 0), Color(1.0f));
	light.add_keyframe(Keyframe(PRS(Vector3(0, 10, 0), Quaternion()), 0));
	light.add_keyframe(Keyframe(PRS(Vector3(0, 20, 0), Quaternion()), 1000));

	light.set_gl_light(0, 500);
	// At 500 the light is halfway between the keyframes, so y goes from 10 to 20 and lands on 15,
	// added to the node's own x of 1.
	EXPECT_TRUE(vec_near(gl_light(0, GL_POSITION), Vector4(1, 15, 0, 1)));
	light.set_gl_light(0, LOCAL_PRS_TIME);
	// At LOCAL_PRS_TIME the keyframes are ignored and only the node's own position is used.
	EXPECT_TRUE(vec_near(gl_light(0, GL_POSITION), Vector4(1, 0, 0, 1)));
}

TEST_F(LightTest, IntensityScalesColourButNotAlpha)
{
	PointLight light(Vector3(0, 0, 0), Color(1.0f, 1.0f, 1.0f, 1.0f));
	light.set_color(Color(0.5f, 0.25f, 0.0f, 0.5f), LIGHTCOL_AMBIENT);
	light.set_intensity(0.5f);
	light.set_gl_light(0, 0);
	EXPECT_TRUE(vec_near(gl_light(0, GL_DIFFUSE), Vector4(0.5f, 0.5f, 0.5f, 1)));
	EXPECT_TRUE(vec_near(gl_light(0, GL_SPECULAR), Vector4(0.5f, 0.5f, 0.5f, 1)));
	// Intensity 0.5 halves red, green and blue, giving (0.25, 0.125, 0); the alpha of 0.5 is kept.
	EXPECT_TRUE(vec_near(gl_light(0, GL_AMBIENT), Vector4(0.25f, 0.125f, 0, 0.5f)));

	// A multiplier above 1 (as scene files carry) is not clamped away.
	light.set_color(Color(0.75f, 0.5f, 0.25f), LIGHTCOL_DIFFUSE);
	light.set_intensity(2.0f);
	light.set_gl_light(0, 0);
	// 0.75 x 2 gives 1.5, so the result is left above 1 rather than clamped.
	EXPECT_TRUE(vec_near(gl_light(0, GL_DIFFUSE), Vector4(1.5f, 1.0f, 0.5f, 1)));
}

TEST_F(LightTest, ModelViewStackIsLeftAsFound)
{
	Matrix4x4 view;
	view.set_translation(Vector3(3, 0, 0));
	set_matrix(XFORM_VIEW, view);

	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glTranslatef(7, 8, 9);
	float before[16], after[16];
	// The translation marks the matrix, so any load or leftover push by set_gl_light would show in
	// the comparison.
	glGetFloatv(GL_MODELVIEW_MATRIX, before);

	PointLight(Vector3(1, 1, 1), Color(1.0f)).set_gl_light(0, 0);
	DirLight(Vector3(1, 0, 0), Color(1.0f)).set_gl_light(1, 0);

	GLint mode;
	glGetIntegerv(GL_MATRIX_MODE, &mode);
	EXPECT_EQ(mode, GL_MODELVIEW);
	glGetFloatv(GL_MODELVIEW_MATRIX, after);
	for(int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]) << i;
	EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(LightColours, SelectorsAndMasks)
{
	PointLight light;
	const Color a(0.1f, 0.2f, 0.3f), d(0.4f, 0.5f, 0.6f), s(0.7f, 0.8f, 0.9f);
	light.set_color(a, d, s);
	EXPECT_EQ(light.get_color(LIGHTCOL_AMBIENT), a);
	EXPECT_EQ(light.get_color(LIGHTCOL_DIFFUSE), d);
	EXPECT_EQ(light.get_color(LIGHTCOL_SPECULAR), s);
	EXPECT_EQ(light.get_color(3), d);  // not a single colour: diffuse
	// A selector of zero also falls back to diffuse.
	EXPECT_EQ(light.get_color(0), d);

	const Color c(0.25f, 0.5f, 0.75f);
	// A mask overwrites every colour it names and leaves the others as they were.
	light.set_color(c, LIGHTCOL_AMBIENT | LIGHTCOL_SPECULAR);
	EXPECT_EQ(light.get_color(LIGHTCOL_AMBIENT), c);
	EXPECT_EQ(light.get_color(LIGHTCOL_DIFFUSE), d);
	EXPECT_EQ(light.get_color(LIGHTCOL_SPECULAR), c);

	// By default the constant term is 1 and the linear and quadratic terms are 0; index 3 lies
	// past the three terms and reads as 0.
	EXPECT_EQ(light.get_attenuation_vector(), Vector3(1, 0, 0));
	EXPECT_EQ(light.get_attenuation(3), 0.0f);
	EXPECT_FALSE(light.casts_shadows());
}

}  // namespace
