// The runtime's main program. Until the application shell exists it brings up
// what the runtime has so far and reports what it did.
#include <cstdio>

int main()
{
    std::printf("runtime: nothing to start yet\n");
    return 0;
}
