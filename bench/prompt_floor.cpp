// The floor for the game at its prompt: a freeglut window of the game's size
// that changes an 88x16 rectangle (the night clock's eleven cells) 30 times a
// second and shows it as the game's window does, by loading those 16 rows
// into the texture that holds the picture and copying them to the window
// with glXCopySubBufferMESA. Nothing that shows the game's screen this way
// can cost less.
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int width = 640, height = 480;
constexpr int texture_width = 1024, texture_height = 512;
// Where the game's clock stands: row 1, from column 70 on.
constexpr int changed_left = 69 * 8, changed_width = 88, changed_rows = 16;
// Blue C0, green 40, red 20: the benchmark looks for this colour.
constexpr std::uint32_t ground = 0xFF2040C0u;
constexpr std::uint32_t ink = 0xFFFFFFFFu;
constexpr auto period = std::chrono::microseconds(1'000'000 / 30);

using Clock = std::chrono::steady_clock;
Clock::time_point next_change;
std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * changed_rows, ground);
PFNGLXCOPYSUBBUFFERMESAPROC copy_sub_buffer = nullptr;
GLuint texture = 0;
int changes = 0;

void draw_texture() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat right = static_cast<GLfloat>(width) / texture_width;
    const GLfloat bottom = static_cast<GLfloat>(height) / texture_height;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(right, 0);
    glVertex2i(width, 0);
    glTexCoord2f(right, bottom);
    glVertex2i(width, height);
    glTexCoord2f(0, bottom);
    glVertex2i(0, height);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void on_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_texture();
    glutSwapBuffers();
}

// A new picture in the rectangle: stripes that move one pixel each time.
void change_rectangle() {
    ++changes;
    for (int y = 0; y < changed_rows; ++y)
        for (int x = changed_left; x < changed_left + changed_width; ++x)
            rows[static_cast<std::size_t>(y) * width + x] =
                (x + y + changes) % 3 == 0 ? ink : ground;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, changed_rows, GL_BGRA, GL_UNSIGNED_BYTE,
                    rows.data());
    const int gl_y = height - changed_rows;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, gl_y, width, changed_rows);
    draw_texture();
    glDisable(GL_SCISSOR_TEST);
    copy_sub_buffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, gl_y, width, changed_rows);
}

void on_timer(int) {
    change_rectangle();
    next_change += period;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_change - Clock::now());
    glutTimerFunc(static_cast<unsigned>(std::max<long long>(wait.count(), 0)), on_timer, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // As the game does: Mesa's software renderer draws on the main thread.
    setenv("LP_NUM_THREADS", "0", 0);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow("Floor");
    copy_sub_buffer = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    if (copy_sub_buffer == nullptr) return 1;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<std::uint32_t> picture(
        static_cast<std::size_t>(texture_width) * texture_height, ground);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture_width, texture_height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, picture.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glutDisplayFunc(on_display);
    next_change = Clock::now() + period;
    glutTimerFunc(static_cast<unsigned>(period.count() / 1000), on_timer, 0);
    glutMainLoop();
}
