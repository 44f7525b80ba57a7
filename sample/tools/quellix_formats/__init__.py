"""Writers of the client's file formats, for the sample game's servers and for the tests' fixtures.

The standard library, and Pillow (Debian's python3-pil) for the pictures of csprite files; run with /usr/bin/python3,
which sees Debian's packages.
"""
