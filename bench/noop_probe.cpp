// A program that does nothing, linked against the same libraries as the
// program: its whole run is the loader's floor for the hand-off benchmark.
int main() {
  return 0;
}
