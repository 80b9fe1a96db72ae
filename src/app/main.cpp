/*
 * Passes the command line to GameMain, whose result becomes the process exit code.
 */
#include "app/GameMain.h"

int main(int argc, char** argv) {
    return vx::GameMain(argc, argv);
}
