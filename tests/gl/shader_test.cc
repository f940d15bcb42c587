// The shader manager and GPU programs on a real context: compiling once per
// file, the compiler's and linker's messages, parameters by name, and
// binding programs with their update handlers.
#define GL_GLEXT_PROTOTYPES 1

#include <sys/stat.h>

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/render_state.h"
#include "quelmar/shaders.h"

namespace {

const char *const vertex_src =
	"uniform mat4 m;\n"
	"uniform vec2 off;\n"
	"void main() { gl_Position = m * gl_Vertex + vec4(off, 0.0, 0.0); }\n";

const char *const pixel_src =
	"uniform vec4 tint;\n"
	"uniform vec3 add;\n"
	"uniform float scale;\n"
	"uniform int mode;\n"
	"void main() { gl_FragColor = tint * scale + vec4(add, float(mode)); }\n";

// Compiles, but calls a function that no shader defines: linking fails.
const char *const unlinkable_src =
	"vec4 nowhere(vec4 v);\n"
	"void main() { gl_Position = nowhere(gl_Vertex); }\n";

class ShaderTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(open_gl_scratch(64, 64));
		write_text("v.glsl", vertex_src);
		write_text("p.glsl", pixel_src);
		write_text("unlinkable.glsl", unlinkable_src);
		write_text("bad.glsl", "void main() { gl_FragColor = vec4(1.0) + ; }\n");
	}
	static void TearDownTestSuite() { close_gl_scratch(); }

	void SetUp() override
	{
		if(!quelmar_state::sys_caps.shader_objects) {
			GTEST_SKIP() << "no GLSL shader objects";
		}
	}
};

GLint current_program()
{
	GLint prog = -1;
	glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
	return prog;
}

TEST_F(ShaderTest, GetShaderCompilesOncePerFile)
{
	LogCapture cap;
	unsigned int sdr = get_shader("v.glsl", SHADER_KIND_VERTEX);
	ASSERT_NE(sdr, 0u);
	EXPECT_EQ(get_shader("v.glsl", SHADER_KIND_VERTEX), sdr);
	// The kind is not part of the key.
	EXPECT_EQ(get_shader("v.glsl", SHADER_KIND_PIXEL), sdr);
	EXPECT_EQ(cap.count("I: v.glsl compiled"), 1) << cap.joined();
}

TEST_F(ShaderTest, FailuresAreLoggedAndGiveZero)
{
	LogCapture cap;
	EXPECT_EQ(get_shader("bad.glsl", SHADER_KIND_PIXEL), 0u);
	// The compiler's own text follows the name.
	ASSERT_TRUE(cap.contains("E: bad.glsl compile failed: ")) << cap.joined();
	EXPECT_TRUE(cap.contains("error")) << cap.joined();

	// Not registered, so the next request compiles again.
	EXPECT_EQ(get_shader("bad.glsl", SHADER_KIND_PIXEL), 0u);
	EXPECT_EQ(cap.count("E: bad.glsl compile failed"), 2);

	mkdir("dir.glsl", 0755);
	EXPECT_EQ(get_shader("nofile.glsl", SHADER_KIND_VERTEX), 0u);
	EXPECT_EQ(get_shader("dir.glsl", SHADER_KIND_VERTEX), 0u);
	EXPECT_TRUE(cap.contains("E: Failed loading GLSL shader nofile.glsl: No such file or directory"))
		<< cap.joined();
	EXPECT_TRUE(cap.contains("E: Failed loading GLSL shader dir.glsl: Is a directory"))
		<< cap.joined();
}

TEST_F(ShaderTest, ParametersBySetName)
{
	GfxProg prog(get_shader("v.glsl", SHADER_KIND_VERTEX), get_shader("p.glsl", SHADER_KIND_PIXEL));
	prog.link();
	ASSERT_TRUE(prog.is_linked());
	GLuint id = prog.get_id();

	Matrix4x4 m;
	m[0][3] = 5.0f;  // a translation along x
	EXPECT_TRUE(prog.set_parameter("m", m));
	EXPECT_TRUE(prog.set_parameter("off", Vector2(1, 2)));
	EXPECT_TRUE(prog.set_parameter("add", Vector3(3, 4, 5)));
	EXPECT_TRUE(prog.set_parameter("tint", Vector4(6, 7, 8, 9)));
	EXPECT_TRUE(prog.set_parameter("scale", 0.5f));
	EXPECT_TRUE(prog.set_parameter("mode", 3));
	EXPECT_EQ(current_program(), 0);

	GLfloat v[16];
	glGetUniformfv(id, glGetUniformLocation(id, "m"), v);
	// The shader sees the matrix column-major: the translation is in the
	// fourth column.
	EXPECT_EQ(v[12], 5.0f);
	EXPECT_EQ(v[3], 0.0f);
	glGetUniformfv(id, glGetUniformLocation(id, "off"), v);
	EXPECT_EQ(v[0], 1.0f);
	EXPECT_EQ(v[1], 2.0f);
	glGetUniformfv(id, glGetUniformLocation(id, "add"), v);
	EXPECT_EQ(v[2], 5.0f);
	glGetUniformfv(id, glGetUniformLocation(id, "tint"), v);
	EXPECT_EQ(v[0], 6.0f);
	EXPECT_EQ(v[3], 9.0f);
	glGetUniformfv(id, glGetUniformLocation(id, "scale"), v);
	EXPECT_EQ(v[0], 0.5f);
	GLint iv = 0;
	glGetUniformiv(id, glGetUniformLocation(id, "mode"), &iv);
	EXPECT_EQ(iv, 3);

	// A name the program does not use: false, and no program is left current.
	glUseProgram(id);
	EXPECT_FALSE(prog.set_parameter("nothing", 1.0f));
	EXPECT_EQ(current_program(), 0);
}

TEST_F(ShaderTest, EmptyProgramLinksOnDemand)
{
	LogCapture cap;
	GfxProg prog(0, 0);
	EXPECT_FALSE(prog.is_linked());
	prog.add_shader(get_shader("v.glsl", SHADER_KIND_VERTEX));
	prog.add_shader(get_shader("p.glsl", SHADER_KIND_PIXEL));
	EXPECT_NE(prog.get_id(), 0u);
	EXPECT_TRUE(prog.is_linked());
	EXPECT_TRUE(cap.contains("I: program linked successfully") || cap.contains("I: linked: "))
		<< cap.joined();

	// Parameters of an unlinked program link it first.
	GfxProg later(get_shader("v.glsl", SHADER_KIND_VERTEX), get_shader("p.glsl", SHADER_KIND_PIXEL));
	EXPECT_TRUE(later.set_parameter("scale", 2.0f));
	EXPECT_TRUE(later.is_linked());
}

TEST_F(ShaderTest, FailedLinkIsLoggedWithTheLinkerText)
{
	unsigned int sdr = get_shader("unlinkable.glsl", SHADER_KIND_VERTEX);
	ASSERT_NE(sdr, 0u);
	LogCapture cap;
	GfxProg prog(sdr, get_shader("p.glsl", SHADER_KIND_PIXEL));
	prog.link();
	EXPECT_FALSE(prog.is_linked());
	EXPECT_TRUE(cap.contains("E: linking failed: ")) << cap.joined();
	EXPECT_TRUE(cap.contains("nowhere")) << cap.joined();
	EXPECT_EQ(prog.get_id(), 0u);
	EXPECT_FALSE(prog.set_parameter("scale", 1.0f));
}

}  // namespace

namespace {

// The colour of the window's middle after a quad drawn with prog.
unsigned int middle_after(GfxProg *prog)
{
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	set_backface_culling(false);
	set_zbuffering(false);
	set_gfx_program(prog);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glBegin(GL_QUADS);
	glVertex2f(-1, -1);
	glVertex2f(1, -1);
	glVertex2f(1, 1);
	glVertex2f(-1, 1);
	glEnd();
	set_gfx_program(0);
	set_backface_culling(true);
	set_zbuffering(true);
	unsigned char p[4];
	glFinish();
	glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
	return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
}

// A show being worked on: a broken file gets a magenta stand-in, said so,
// and fixing the file puts the real shader in its place.
TEST_F(ShaderTest, AStandInTakesABrokenFilesPlaceUntilItIsFixed)
{
	LogCapture cap;
	write_text("wip_p.glsl", "void main() { gl_FragColor = vec4(1.0) + ; }\n");
	set_shader_stand_ins(true);
	unsigned int ps = get_shader("wip_p.glsl", SHADER_KIND_PIXEL);
	set_shader_stand_ins(false);
	ASSERT_NE(ps, 0u);
	EXPECT_TRUE(cap.contains("E: wip_p.glsl compile failed")) << cap.joined();
	EXPECT_TRUE(cap.contains("E: wip_p.glsl: a stand-in drawing magenta is used until the file is fixed"))
		<< cap.joined();
	GfxProg prog(0, ps);
	prog.link();
	ASSERT_TRUE(prog.is_linked());
	EXPECT_EQ(middle_after(&prog), 0xff00ffu);

	write_text("wip_p.glsl", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
	EXPECT_EQ(reload_shader_file("wip_p.glsl"), 1);
	EXPECT_EQ(middle_after(&prog), 0x00ff00u);

	// Without stand-ins a broken file still gives nothing.
	EXPECT_EQ(get_shader("bad.glsl", SHADER_KIND_PIXEL), 0u);
}

}  // namespace
