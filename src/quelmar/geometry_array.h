// GeometryArray: an owned array of vertices, triangles, edges or indices,
// optionally mirrored in an OpenGL buffer object.
//
// A dynamic array lives only in client memory and is drawn from there. A
// static one (dynamic false) keeps a buffer object that set_data uploads at
// once; write access through get_mod_data marks the buffer stale
// (vbo_in_sync false) and the draw functions upload it again lazily. Without
// the vertex-buffer capability every array is dynamic, so nothing here
// touches OpenGL on such a system or before the graphics context exists.
#ifndef QUELMAR_GEOMETRY_ARRAY_H_
#define QUELMAR_GEOMETRY_ARRAY_H_

#include <string.h>

#include <type_traits>

#include "quelmar/geom_types.h"

// ---- buffer-object plumbing, shared by every instantiation ----

// True when the vertex-buffer capability was detected.
bool vertex_buffers_available();

// Uploads bytes into buffer name (a new one when name is 0) on the array
// target, or the element-array target for an index buffer, and returns the
// name. Pending OpenGL errors are drained first when a name exists; for
// index buffers their names are printed on the standard error stream.
unsigned int upload_buffer_object(unsigned int name, bool index_buffer,
		const void *data, unsigned long bytes);

// Deletes a buffer name; nothing for 0.
void delete_buffer_object(unsigned int name);

// How many uploads upload_buffer_object has made since start-up.
unsigned long get_buffer_upload_count();

template <class T> struct IsIndexBuffer { static const bool value = false; };
template <> struct IsIndexBuffer<unsigned int> { static const bool value = true; };

// ---- the array ----

template <class T>
class GeometryArray {
public:
	// Empty; dynamic as asked but forced on without vertex buffers.
	explicit GeometryArray(bool dynamic = true);
	GeometryArray(const T *data, unsigned long count, bool dynamic = true);
	// An index array of three entries per triangle (tri_to_index_array).
	template <class U = T, class = typename std::enable_if<IsIndexBuffer<U>::value>::type>
	explicit GeometryArray(const GeometryArray<Triangle> &triangles);
	GeometryArray(const GeometryArray &ga);
	GeometryArray &operator=(const GeometryArray &ga);
	~GeometryArray();

	// Copies n elements from src: storage is reused while it has room for n
	// and reallocated otherwise, so an array refilled every frame with
	// varying counts stops allocating once it has grown; a static array is
	// uploaded at once. A null src changes nothing.
	void set_data(const T *src, unsigned long n);

	// Uploads the elements into the buffer object of a static array (making
	// the buffer on first use); nothing for a dynamic one.
	void sync_buffer_object() const;

	const T *get_data() const { return data; }
	// Write access: the buffer object counts as stale from now on.
	T *get_mod_data() { vbo_in_sync = false; return data; }
	unsigned long get_count() const { return count; }

	bool get_dynamic() const { return dynamic; }
	// Forced on without vertex buffers. A static array uploads at its next
	// draw.
	void set_dynamic(bool enable);

	unsigned int get_buffer_object() const { return buffer_object; }
	bool is_vbo_in_sync() const { return vbo_in_sync; }

private:
	static_assert(std::is_trivially_copyable<T>::value, "elements are copied byte-wise");

	T *data;                             // owned, null when empty
	unsigned long count;
	unsigned long capacity;              // elements data has room for
	bool dynamic;
	mutable unsigned int buffer_object;  // 0 if none
	mutable bool vbo_in_sync;            // the buffer holds the current elements

	void release_data();
};

// Fills index_array with v[0], v[1], v[2] of each triangle in order and
// gives it the triangle array's dynamic flag.
void tri_to_index_array(GeometryArray<unsigned int> *index_array,
		const GeometryArray<Triangle> &triangle_array);

// ---- template bodies ----

template <class T>
GeometryArray<T>::GeometryArray(bool dynamic)
	: data(0), count(0), capacity(0), dynamic(dynamic || !vertex_buffers_available()),
	buffer_object(0), vbo_in_sync(false)
{
}

template <class T>
GeometryArray<T>::GeometryArray(const T *data, unsigned long count, bool dynamic)
	: GeometryArray(dynamic)
{
	set_data(data, count);
}

template <class T>
template <class U, class>
GeometryArray<T>::GeometryArray(const GeometryArray<Triangle> &triangles)
	: GeometryArray(true)
{
	tri_to_index_array(this, triangles);
}

template <class T>
GeometryArray<T>::GeometryArray(const GeometryArray &ga)
	: GeometryArray(ga.dynamic)
{
	set_data(ga.data, ga.count);
}

template <class T>
GeometryArray<T> &GeometryArray<T>::operator=(const GeometryArray &ga)
{
	if(this == &ga) return *this;
	dynamic = ga.dynamic;
	release_data();
	set_data(ga.data, ga.count);
	return *this;
}

template <class T>
GeometryArray<T>::~GeometryArray()
{
	delete [] data;
	delete_buffer_object(buffer_object);
}

template <class T>
void GeometryArray<T>::release_data()
{
	delete [] data;
	data = 0;
	count = 0;
	capacity = 0;
	vbo_in_sync = false;
}

template <class T>
void GeometryArray<T>::set_data(const T *src, unsigned long n)
{
	if(!src) return;

	unsigned long old_count = count;
	if(!data || n > capacity) {
		// An array that grows again gets some room to spare, so that one
		// growing a little every frame is not reallocated every frame.
		unsigned long room = n;
		if(data && n < capacity + capacity / 2) room = capacity + capacity / 2;
		// The old storage goes only after the copy: src may point into it.
		T *new_data = new T[room];
		if(n) memcpy((void*)new_data, (const void*)src, n * sizeof(T));
		delete [] data;
		data = new_data;
		capacity = room;
	} else if(src != data && n) {
		memmove((void*)data, (const void*)src, n * sizeof(T));
	}
	count = n;
	vbo_in_sync = false;

	if(!dynamic) {
		if(buffer_object && old_count != n) {
			delete_buffer_object(buffer_object);
			buffer_object = 0;
		}
		sync_buffer_object();
	}
}

template <class T>
void GeometryArray<T>::sync_buffer_object() const
{
	if(dynamic) return;
	buffer_object = upload_buffer_object(buffer_object, IsIndexBuffer<T>::value,
			data, count * sizeof(T));
	vbo_in_sync = buffer_object != 0;
}

template <class T>
void GeometryArray<T>::set_dynamic(bool enable)
{
	bool now = enable || !vertex_buffers_available();
	if(now != dynamic) {
		vbo_in_sync = false;
	}
	dynamic = now;
}

#endif  // QUELMAR_GEOMETRY_ARRAY_H_
