#include "KwintopVersion.h"

#include <cstdio>

int main()
{
    std::printf("Kwintop %s: the rules are built; the game window comes next.\n", kwintop::version::text);
    return 0;
}
