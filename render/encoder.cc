#include "encoder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

Encoder::Encoder()
	: pid(-1), fd(-1), frame_bytes(0)
{
}

Encoder::~Encoder()
{
	close();
}

bool Encoder::open(const EncoderSettings &s)
{
	char size[32], rate[16], crf[16], bitrate[32], maxrate[32], bufsize[32], keyint[16];
	snprintf(size, sizeof size, "%dx%d", s.width, s.height);
	snprintf(rate, sizeof rate, "%d", s.fps);
	snprintf(crf, sizeof crf, "%d", s.crf);
	snprintf(bitrate, sizeof bitrate, "%ld", s.video_bitrate);
	snprintf(maxrate, sizeof maxrate, "%ld", s.video_bitrate * 2);
	snprintf(bufsize, sizeof bufsize, "%ld", s.video_bitrate * 2);
	snprintf(keyint, sizeof keyint, "%d", s.fps * 2);
	std::string audio_in = "file:" + s.audio;
	std::string out = "file:" + s.output;

	std::vector<const char *> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error",
		"-nostdin", "-y"};
	if(s.video) {
		argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", size,
			"-framerate", rate, "-i", "pipe:0"});
	}
	if(!s.audio.empty()) {
		argv.insert(argv.end(), {"-i", audio_in.c_str()});
	}
	if(!s.video) {
		// The same sound as a video's, for a video joined from segments.
		argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "192k"});
	} else {
		// OpenGL reads the bottom row first; 4:2:0 chroma wants even sizes,
		// and padding copies every frame, so it is asked for only when odd.
		bool odd = s.width % 2 || s.height % 2;
		argv.insert(argv.end(), {"-vf", odd ? "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2" : "vflip",
			"-c:v", "libx264", "-preset", s.preset.c_str(), "-pix_fmt", "yuv420p"});
	}
	if(!s.video) {
		// Nothing more: no pictures.
	} else if(s.video_bitrate > 0) {
		// For sites and party players: an average bitrate, peaks held to
		// twice it over two seconds, and a key frame every two seconds to
		// seek to.
		argv.insert(argv.end(), {"-b:v", bitrate, "-maxrate", maxrate, "-bufsize", bufsize,
			"-g", keyint});
	} else {
		argv.insert(argv.end(), {"-crf", crf});
	}
	if(s.video && !s.audio.empty()) {
		// The music is cut to the length of the video; -shortest matters
		// only for a render stopped early.
		argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "192k", "-shortest"});
	}
	argv.insert(argv.end(), {"-movflags", "+faststart", "-f", "mp4", out.c_str(), 0});

	int data[2], status[2];
	if(pipe(data) == -1 || pipe2(status, O_CLOEXEC) == -1) {
		fprintf(stderr, "vendra-render: cannot make a pipe for ffmpeg: %s\n", strerror(errno));
		return false;
	}
	// A frame is megabytes: a larger pipe takes it in fewer turns between
	// the two processes. The system's own size stays where it refuses.
	fcntl(data[1], F_SETPIPE_SZ, 1 << 20);
	pid = fork();
	if(pid == -1) {
		fprintf(stderr, "vendra-render: cannot start ffmpeg: %s\n", strerror(errno));
		return false;
	}
	if(pid == 0) {
		// Out of the terminal's process group: on a Ctrl-C the renderer
		// ends the input and ffmpeg finishes the file normally.
		setpgid(0, 0);
		dup2(data[0], 0);
		::close(data[0]);
		::close(data[1]);
		::close(status[0]);
		execvp(argv[0], (char *const *)argv.data());
		// The exec failed: tell the parent why through the status pipe.
		int err = errno;
		if(write(status[1], &err, sizeof err) < 0) {
		}
		_exit(127);
	}
	::close(data[0]);
	::close(status[1]);
	fd = data[1];
	fcntl(fd, F_SETFD, FD_CLOEXEC);

	int err = 0;
	ssize_t n;
	while((n = read(status[0], &err, sizeof err)) == -1 && errno == EINTR) {
	}
	::close(status[0]);
	if(n > 0) {
		fprintf(stderr, "vendra-render: cannot run ffmpeg: %s\n", strerror(err));
		close();
		return false;
	}
	frame_bytes = (size_t)s.width * s.height * 4;
	return true;
}

bool Encoder::write_frame(const void *pixels)
{
	if(fd == -1) return false;
	const char *p = (const char *)pixels;
	size_t left = frame_bytes;
	while(left > 0) {
		ssize_t n = write(fd, p, left);
		if(n == -1) {
			if(errno == EINTR) continue;
			fprintf(stderr, "vendra-render: ffmpeg stopped taking frames: %s\n", strerror(errno));
			return false;
		}
		p += n;
		left -= n;
	}
	return true;
}

bool Encoder::close()
{
	if(pid <= 0) return true;
	if(fd != -1) {
		::close(fd);
		fd = -1;
	}
	int status = 0;
	while(waitpid(pid, &status, 0) == -1 && errno == EINTR) {
	}
	pid = -1;
	if(WIFEXITED(status) && WEXITSTATUS(status) == 0) {
		return true;
	}
	if(WIFEXITED(status)) {
		fprintf(stderr, "vendra-render: ffmpeg failed with status %d\n", WEXITSTATUS(status));
	} else {
		fprintf(stderr, "vendra-render: ffmpeg was killed by signal %d\n", WTERMSIG(status));
	}
	return false;
}
