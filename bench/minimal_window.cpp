// The yardstick for the game's memory: the least a freeglut program needs to
// show one 640x480 frame with glDrawPixels, in the game's kind of window.
#include <GL/freeglut.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int width = 640, height = 480;
// Blue C0, green 40, red 20: the game driver looks for this colour.
constexpr std::uint32_t frame_colour = 0xFF2040C0u;

std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, frame_colour);

void on_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelZoom(1.0f, -1.0f);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, frame.data());
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow("Minimal");
    glutDisplayFunc(on_display);
    glutMainLoop();
}
