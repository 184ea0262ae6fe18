// app/main.cpp: the entry point.
#include "app/startup.h"

int main(int argc, char** argv)
{
    return app::run(argc > 0 ? argv[0] : "tesselka");
}
