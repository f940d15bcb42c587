// The video encoder: ffmpeg as a child process, fed raw frames through a
// pipe on its standard input and given the music as a WAV file. Arguments
// go to ffmpeg as an argument vector, and every file name is passed with
// ffmpeg's "file:" prefix, so no name can turn into an option or a network
// address.
#ifndef RENDER_ENCODER_H_
#define RENDER_ENCODER_H_

#include <sys/types.h>

#include <string>

struct EncoderSettings {
	bool video = true;    // false: the music alone, no frames are written
	int width, height;    // frame size in pixels
	int fps;              // frames per second
	std::string audio;    // WAV file laid under the pictures, "" for none
	std::string output;   // the MP4 file
	std::string preset;   // x264 preset (speed against size)
	int crf;              // x264 quality, lower is better
	long video_bitrate;   // x264's average bits per second instead, 0 for crf
};

class Encoder {
public:
	Encoder();
	~Encoder();  // finishes the file when still open

	Encoder(const Encoder &) = delete;
	Encoder &operator=(const Encoder &) = delete;

	// Starts ffmpeg. Returns false after a message when it cannot be run.
	bool open(const EncoderSettings &settings);
	// Sends one frame: width x height BGRA pixels, bottom row first as
	// OpenGL reads them. Returns false after a message when ffmpeg has
	// stopped taking frames.
	bool write_frame(const void *pixels);
	// Ends the input and waits for ffmpeg. Returns false after a message
	// when ffmpeg failed.
	bool close();

private:
	pid_t pid;
	int fd;
	size_t frame_bytes;
};

#endif  // RENDER_ENCODER_H_
