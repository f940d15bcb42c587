#include "quelmar/geometry_array.h"

#include <stdio.h>

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"

namespace {

unsigned long upload_count;

}  // namespace

bool vertex_buffers_available()
{
	return quelmar_state::sys_caps.vertex_buffers;
}

unsigned int upload_buffer_object(unsigned int name, bool index_buffer,
		const void *data, unsigned long bytes)
{
	if(!glext::glGenBuffers || !glext::glBindBuffer || !glext::glBufferData) {
		return name;
	}

	if(name) {
		// Leave no earlier error behind to be blamed on this upload.
		GLenum err;
		while((err = glGetError()) != GL_NO_ERROR) {
			if(index_buffer) {
				fprintf(stderr, "%s ", get_glerror_string(err));
			}
		}
	} else {
		GLuint id = 0;
		glext::glGenBuffers(1, &id);
		name = id;
	}

	GLenum target = index_buffer ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
	glext::glBindBuffer(target, name);
	glext::glBufferData(target, bytes, data, GL_STATIC_DRAW_ARB);
	glext::glBindBuffer(target, 0);
	++upload_count;
	return name;
}

void delete_buffer_object(unsigned int name)
{
	if(name && glext::glDeleteBuffers) {
		GLuint id = name;
		glext::glDeleteBuffers(1, &id);
	}
}

unsigned long get_buffer_upload_count()
{
	return upload_count;
}

void tri_to_index_array(GeometryArray<unsigned int> *index_array,
		const GeometryArray<Triangle> &triangle_array)
{
	index_array->set_dynamic(triangle_array.get_dynamic());

	unsigned long tcount = triangle_array.get_count();
	const Triangle *tris = triangle_array.get_data();
	// Kept between calls: a mesh rebuilt every frame allocates nothing here.
	// One spare entry keeps data() non-null for no triangles, which
	// set_data would otherwise take as "leave unchanged".
	static std::vector<unsigned int> indices;
	indices.resize(tcount * 3 + 1);
	for(unsigned long i = 0; i < tcount; i++) {
		indices[i * 3] = tris[i].v[0];
		indices[i * 3 + 1] = tris[i].v[1];
		indices[i * 3 + 2] = tris[i].v[2];
	}
	index_array->set_data(indices.data(), tcount * 3);
}
