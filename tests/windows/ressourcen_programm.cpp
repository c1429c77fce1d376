// Carries the program's resources until the window shell builds the program itself; the
// resource test reads them back from this file.
int main() {
  return 0;
}
