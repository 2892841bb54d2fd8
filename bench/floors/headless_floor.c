/* The least a headless run can do: read the five lines of the motor data
 * file and the key, write its console's worth of bytes to standard output,
 * then a printout's worth and, when asked, a screenshot's worth over the
 * last one (truncated: the least a replacement costs). Built static, with
 * an ordinary main, so that what it costs is the kernel's part of a
 * process and of its files.
 * Usage: headless_floor DATA CONSOLE_BYTES PRINTOUT BYTES [SCREENSHOT BYTES] <key */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int write_bytes(int fd, long bytes) {
  char* data = calloc((size_t)bytes + 1, 1);
  if (data == NULL) return 1;
  long done = 0;
  while (done < bytes) {
    ssize_t n = write(fd, data + done, (size_t)(bytes - done));
    if (n <= 0) return 1;
    done += n;
  }
  free(data);
  return 0;
}

static int write_file(const char* path, int flags, long bytes) {
  int fd = open(path, O_WRONLY | O_CREAT | flags, 0644);
  if (fd < 0 || write_bytes(fd, bytes) != 0) return 1;
  return close(fd) != 0;
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) return 2;
  FILE* in = fopen(argv[1], "r");
  if (in == NULL) return 1;
  char line[256];
  for (int i = 0; i < 5; ++i)
    if (fgets(line, sizeof line, in) == NULL) return 1;
  fclose(in);
  if (getchar() == EOF) return 1;
  if (write_bytes(STDOUT_FILENO, atol(argv[2])) != 0) return 1;
  /* The printer file is appended to, as a printer takes one page after another. */
  if (write_file(argv[3], O_APPEND, atol(argv[4])) != 0) return 1;
  if (argc == 7 && write_file(argv[5], O_TRUNC, atol(argv[6])) != 0) return 1;
  return 0;
}
