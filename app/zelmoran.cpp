// The goods-trading and warehouse program.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("zelmoran");
    return 0;
}
