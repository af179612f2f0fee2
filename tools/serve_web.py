#!/usr/bin/env python3
"""Serves the game's page on 127.0.0.1 with what its threads need: the two
cross-origin isolation headers (shared memory is given only to an isolated
page) and WebAssembly as application/wasm.

    serve_web.py [--port N] [--no-isolation] [DIRECTORY]

--port 0 takes a free port. The address is printed once the server listens.
--no-isolation leaves the headers out, to see the page say what it lacks."""

import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }
    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # A rebuilt page is always the one served.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description="Serve the game's page.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--no-isolation", action="store_true")
    parser.add_argument("directory", nargs="?", default=".")
    options = parser.parse_args()
    handler = functools.partial(PageHandler, directory=options.directory)
    PageHandler.isolated = not options.no_isolation
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        print(f"serve_web.py: cannot serve on 127.0.0.1:{options.port}: {error.strerror}"
              " (--port N takes another)", file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
