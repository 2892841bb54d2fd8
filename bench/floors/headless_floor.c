/* The least a headless run can do: read the five lines of the motor data
 * file and the key, then write a printout's worth of bytes and, when asked,
 * a screenshot's worth. Built static, with an ordinary main, so that what
 * it costs is the kernel's part of a process and of the two files.
 * Usage: headless_floor DATA PRINTOUT BYTES [SCREENSHOT BYTES] <key */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int write_file(const char* path, int flags, long bytes) {
  char* data = calloc((size_t)bytes, 1);
  int fd = open(path, O_WRONLY | O_CREAT | flags, 0644);
  if (data == NULL || fd < 0) return 1;
  long done = 0;
  while (done < bytes) {
    ssize_t n = write(fd, data + done, (size_t)(bytes - done));
    if (n <= 0) return 1;
    done += n;
  }
  free(data);
  return close(fd) != 0;
}

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return 2;
  FILE* in = fopen(argv[1], "r");
  if (in == NULL) return 1;
  char line[256];
  for (int i = 0; i < 5; ++i)
    if (fgets(line, sizeof line, in) == NULL) return 1;
  fclose(in);
  if (getchar() == EOF) return 1;
  /* The printer file is appended to, as a printer takes one page after another. */
  if (write_file(argv[2], O_APPEND, atol(argv[3])) != 0) return 1;
  if (argc == 6 && write_file(argv[4], O_TRUNC, atol(argv[5])) != 0) return 1;
  return 0;
}
