// Linked from every object of the board library alone: a board object that calls into the
// decoder's loaders, the displays or a window leaves an undefined symbol and fails the link.
int main() {
    return 0;
}
