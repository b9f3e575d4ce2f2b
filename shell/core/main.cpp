#include "startup.h"

int main(int argc, char** argv) {
    return velmora::core::app_main(argc, argv);
}
