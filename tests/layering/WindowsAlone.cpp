// Linked from every object of the decoder-chain and display window libraries, without the main
// window's library: a window that calls into ui/ leaves an undefined symbol and fails the link.
int main() {
    return 0;
}
