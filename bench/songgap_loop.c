/* The song-gap benchmark's baseline: starts PLAYER (with ARG) COUNT times,
 * one after the other, each with posix_spawn and waited for at once.
 *   songgap_loop COUNT PLAYER [ARG] */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s COUNT PLAYER [ARG]\n", argv[0]);
    return 2;
  }
  int count = atoi(argv[1]);
  char* args[] = {argv[2], argc > 3 ? argv[3] : NULL, NULL};
  for (int i = 0; i < count; i++) {
    pid_t pid;
    if (posix_spawn(&pid, argv[2], NULL, NULL, args, environ) != 0) return 1;
    int status;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
