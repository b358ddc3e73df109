"""A scratch copy of the sources, as the checks that change them make it:
everything but the build trees (build*) and the repository (.git) at the
top, links kept as links."""

import shutil
from pathlib import Path


def copy_of_the_sources(source_dir, into):
    source_dir = Path(source_dir)
    shutil.copytree(source_dir, into, symlinks=True, ignore=lambda folder, names: [
        n for n in names if Path(folder) == source_dir and (n.startswith('build') or n == '.git')])
