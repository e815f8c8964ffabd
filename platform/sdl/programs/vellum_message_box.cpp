// vellum_message_box <caption> <text>: one modal box with an OK button. The demo runs it as a child of its
// own so that it can take the box away when the run is ended by a signal. Exit 0 once the box is closed,
// 1 when no box can be shown, 2 on wrong arguments.
#include <SDL2/SDL.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[1], argv[2], nullptr) == 0 ? 0 : 1;
}
