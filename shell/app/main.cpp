/*
 * Program entry point; app_main's return value becomes the exit status.
 */
#include "startup.h"

int main(int argc, char** argv) {
    return velmora::app::app_main(argc, argv);
}
