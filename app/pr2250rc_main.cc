#include <cstdio>
int main() { std::puts("pr2250rc " PR2250RC_VERSION); }
