// stub, replaced by the Xlib dialog
