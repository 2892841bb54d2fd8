/* The least a terminal preview can do: write the bytes the preview writes
 * (read from a file) to the controlling terminal, then wait for one key
 * with echo and line editing off, and put the terminal back.
 * Usage: terminal_floor BYTES_FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  FILE* in = fopen(argv[1], "rb");
  if (tty < 0 || in == NULL) return 1;
  static char bytes[1 << 22];
  size_t size = fread(bytes, 1, sizeof bytes, in);
  fclose(in);
  struct termios before, raw;
  if (tcgetattr(tty, &before) != 0) return 1;
  raw = before;
  raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(tty, bytes + done, size - done);
    if (n <= 0) return 1;
    done += (size_t)n;
  }
  char key;
  ssize_t got = read(tty, &key, 1);
  tcsetattr(tty, TCSANOW, &before);
  return got == 1 ? 0 : 1;
}
