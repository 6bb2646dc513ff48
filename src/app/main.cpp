#include "PelionApp.h"

CPelionApp theApp;

int main(int argc, char** argv) {
    return theApp.Run(argc, argv);
}
