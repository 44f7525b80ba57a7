"""Writers of the client's file formats, for the sample game's servers and for the tests' fixtures.

Standard library only; run with /usr/bin/python3.
"""
